// Runs random sequences of CString operations and checks each step against
// std::string as a model: the text, the length, and the capacity that the
// growth rule (multiples of 100, never shrinking, nothing allocated for an
// empty string) predicts. Sources include the string's own text and tails
// of it, and counts include values past the 32-bit range, which must be
// refused without any change.
//
// Input: a byte stream read as operations; each takes an opcode byte and the
// argument bytes it needs. Texts come from a small pool filled from the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/core/CString.h"

using Vantu::CString;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Mostly small counts and positions, sometimes hostile ones: each of
  // these is past what a string may hold, alone or added to any length, so
  // it must be refused (a granted one would really take gigabytes).
  int32_t Count() {
    const uint8_t b = Byte();
    switch (b) {
      case 0xF0: return INT32_MAX;
      case 0xF1: return INT32_MIN;
      case 0xF2: return INT32_MAX - 1;
      case 0xF3: return CString::kMaxCapacity + 1;
      default: return static_cast<int32_t>(static_cast<int8_t>(b)) * (b & 0x80 ? 1 : 3);
    }
  }
  // A text without NUL bytes, at most 40 bytes.
  std::string Text() {
    const size_t n = Byte() % 41;
    std::string text;
    for (size_t i = 0; i < n && !Empty(); ++i) {
      const char c = static_cast<char>(Byte());
      if (c != '\0') text.push_back(c);
    }
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The model: the text and the capacity the growth rule gives.
struct Model {
  std::string text;
  int64_t capacity = 0;
  bool Grow(int64_t size) {
    if (size <= capacity) return true;
    if (size > CString::kMaxCapacity) return false;
    capacity = (size + 99) / 100 * 100;
    return true;
  }
};

int Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

int64_t FindNoCase(const std::string& hay, const std::string& needle, size_t from) {
  if (needle.size() > hay.size()) return -1;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    bool same = true;
    for (size_t k = 0; k < needle.size() && same; ++k) {
      same = Fold(static_cast<unsigned char>(hay[i + k])) == Fold(static_cast<unsigned char>(needle[k]));
    }
    if (same) return static_cast<int64_t>(i);
  }
  return -1;
}

void CheckSame(const CString& s, const Model& m) {
  Check(s.GetLength() == static_cast<int32_t>(m.text.size()));
  Check(std::strlen(s.GetText()) == m.text.size());
  Check(m.text == s.GetText());
  Check(s.GetCapacity() == m.capacity);
  Check(s.HoldsSharedEmpty() == (m.capacity == 0));
  Check(!s.IsBufferLocked());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  std::string pool[4];
  for (std::string& text : pool) text = in.Text();

  CString s;
  Model m;
  // Appending a string to itself doubles it: stop before a run grows large.
  constexpr size_t kLongest = 1 << 16;
  for (int step = 0; step < 64 && !in.Empty() && m.text.size() < kLongest; ++step) {
    const uint8_t op = in.Byte();
    // Source text: one of the pool, or the string's own text from an offset.
    const uint8_t pick = in.Byte();
    std::string ownTail;
    const char* source = nullptr;
    if (pick & 0x80) {
      const size_t offset = m.text.empty() ? 0 : (pick & 0x7F) % (m.text.size() + 1);
      source = s.GetText() + offset;
      ownTail = m.text.substr(offset);
    } else {
      source = pool[pick % 4].c_str();
      ownTail = pool[pick % 4];
    }
    const int64_t n = static_cast<int64_t>(ownTail.size());

    switch (op % 12) {
      case 0: {  // Assign
        s.Assign(source);
        if (n == 0) {
          m.text.clear();
        } else if (m.Grow(n + 1)) {
          m.text = ownTail;
        }
        break;
      }
      case 1: {  // Append
        const int32_t maxCount = in.Count();
        int64_t k = n;
        if (maxCount >= 0 && maxCount < k) k = maxCount;
        s.Append(source, maxCount);
        const int64_t newLength = static_cast<int64_t>(m.text.size()) + k;
        if (newLength > 0 && k > 0 && m.Grow(newLength + 1)) m.text += ownTail.substr(0, static_cast<size_t>(k));
        break;
      }
      case 2: {  // AppendChar
        const char ch = static_cast<char>(in.Byte() | 1);
        int32_t count = in.Count();
        char* buffer = s.AppendChar(ch, count);
        Check(buffer == s.GetText());
        if (count < 0) count = 0;
        if (m.Grow(static_cast<int64_t>(m.text.size()) + count + 1)) m.text.append(static_cast<size_t>(count), ch);
        break;
      }
      case 3: {  // Insert
        int32_t pos = in.Count();
        const int32_t maxCount = in.Count();
        const int32_t result = s.Insert(source, pos, maxCount);
        const int64_t length = static_cast<int64_t>(m.text.size());
        if (pos < 0 || pos > length) pos = static_cast<int32_t>(length);
        int64_t k = n;
        if (maxCount >= 0 && maxCount < k) k = maxCount;
        if (k > 0 && m.Grow(length + k + 1)) m.text.insert(static_cast<size_t>(pos), ownTail.substr(0, static_cast<size_t>(k)));
        Check(result == static_cast<int32_t>(m.text.size()));
        break;
      }
      case 4: {  // Delete
        const int32_t pos = in.Count();
        int32_t count = in.Count();
        const int32_t result = s.Delete(pos, count);
        const int64_t length = static_cast<int64_t>(m.text.size());
        if (pos >= 0 && pos < length) {
          if (count < 0 || count > length - pos) count = static_cast<int32_t>(length - pos);
          m.text.erase(static_cast<size_t>(pos), static_cast<size_t>(count));
        }
        Check(result == static_cast<int32_t>(m.text.size()));
        break;
      }
      case 5: {  // AssignSubstring
        int32_t start = in.Count();
        int32_t count = in.Count();
        s.AssignSubstring(source, start, count);
        if (start < 0) start = 0;
        if (start > n) start = static_cast<int32_t>(n);
        if (count < 0 || count > n - start) count = static_cast<int32_t>(n - start);
        if (count == 0) {
          m.text.clear();
        } else if (m.Grow(static_cast<int64_t>(count) + 1)) {
          m.text = ownTail.substr(static_cast<size_t>(start), static_cast<size_t>(count));
        }
        break;
      }
      case 6: {  // Find, both cases
        const int32_t start = in.Count();
        const bool caseSensitive = in.Byte() & 1;
        const std::string needle = pool[pick % 4];
        const int32_t found = s.Find(needle.c_str(), start, caseSensitive);
        int64_t expected = -1;
        if (start <= static_cast<int64_t>(m.text.size())) {
          const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
          if (caseSensitive) {
            const size_t at = m.text.find(needle, from);
            expected = at == std::string::npos ? -1 : static_cast<int64_t>(at);
          } else {
            expected = FindNoCase(m.text, needle, from);
          }
        }
        Check(found == expected);
        Check(s.Find(nullptr, 0) == -1);
        break;
      }
      case 7: {  // FindChar
        const char ch = static_cast<char>(in.Byte());
        const int32_t start = in.Count();
        const int32_t found = s.FindChar(ch, start);
        int64_t expected = -1;
        if (start <= static_cast<int64_t>(m.text.size())) {
          const size_t from = start < 0 ? 0 : static_cast<size_t>(start);
          if (ch == '\0') {
            expected = static_cast<int64_t>(m.text.size());
          } else {
            const size_t at = m.text.find(ch, from);
            expected = at == std::string::npos ? -1 : static_cast<int64_t>(at);
          }
        }
        Check(found == expected);
        break;
      }
      case 8:  // Empty
        s.Empty();
        m.text.clear();
        break;
      case 9: {  // Reserve
        const int32_t request = in.Count();
        const bool granted = s.Reserve(request);
        Check(granted == m.Grow(request));
        break;
      }
      case 10: {  // LockBuffer, write a text, UnlockBuffer
        const int32_t minSize = in.Count();
        char* buffer = s.LockBuffer(minSize);
        const bool granted = m.Grow(minSize > 0 ? minSize : 1);
        Check((buffer != nullptr) == granted);
        if (buffer != nullptr) {
          Check(s.IsBufferLocked());
          const std::string& written = pool[pick % 4];
          if (static_cast<int64_t>(written.size()) < m.capacity) {
            std::memcpy(buffer, written.c_str(), written.size() + 1);
            m.text = written;
          }
          s.UnlockBuffer();
        }
        break;
      }
      default: {  // Format
        const std::string& a = pool[pick % 4];
        const int width = in.Byte() % 64;
        s.Format("%*s|%s", width, a.c_str(), "end");
        std::string expected(a.size() < static_cast<size_t>(width) ? static_cast<size_t>(width) - a.size() : 0, ' ');
        expected += a + "|end";
        if (m.Grow(static_cast<int64_t>(expected.size()) + 1)) m.text = expected;
        break;
      }
    }
    CheckSame(s, m);
  }
  return 0;
}
