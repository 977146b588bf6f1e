#pragma once
// What the fiscal-register object does when a method meets a failure it did not foresee.
#include <cstdint>
#include <functional>
#include <string>

struct TContext;

namespace fiscal {

// The English name of a method of the table (Windows-1251).
std::string MethodName(std::int32_t method);

// "Ошибка вызова метода " + the method's name + a line break + the message, for the trace.
std::string CallFailureLine(std::int32_t method, const char* message);

// Runs a method's body. An exception ends it as a failed call (false), with the trace line
// "Ошибка вызова метода", the method's name and the message, and `failed` is told the message so
// that the failure carries a code.
bool Guarded(TContext& ctx, std::int32_t method, const std::function<void(const std::string&)>& failed,
             const std::function<bool()>& body);

}  // namespace fiscal
