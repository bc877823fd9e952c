// What the step and end-to-end tests ask of a text: a log, a box's message.
#pragma once

#include <string>

namespace Vantu::Testing {

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace Vantu::Testing
