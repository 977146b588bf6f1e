#pragma once
// What the in-process server shares among its objects: the library's one context, its module
// handle and the count of live objects and locks that decides whether it may be unloaded.
#include <windows.h>

struct TDriverContext;

TDriverContext& LibraryContext();
HMODULE LibraryModule();
void ObjectCreated();
void ObjectDestroyed();
void ServerLock(bool lock);
bool ServerInUse();
