// The owner of the test sources' precompiled header: it is built first, and every test target
// reuses its header (ztv_test_code in the top CMakeLists.txt).
int main() { return 0; }
