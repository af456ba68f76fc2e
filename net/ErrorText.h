// The text of a caught error for the log: its type, then its message, the
// way a managed exception prints ("GameWork.StreamError: ...").
#pragma once

#include <exception>
#include <string>

namespace GameWork {

std::string ErrorText(const std::exception& error);

}  // namespace GameWork
