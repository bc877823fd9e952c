// CFormat: a CString with named placeholders that are replaced by values.
//
// Placeholder syntax (default delimiters "<>"):  <name>  or  <name:spec>
//   spec (at most 10 characters): optional leading "0" (pad with zeros),
//   decimal width, optional conversion letter X c d o u x.
//
//   CFormat f("-o NovraApplet.jar -d <outdir> -x META-INF/*");
//   f.Substitute("outdir", "C:\\WINDOWS\\Java\\trustlib", PadValue);
//     => "-o NovraApplet.jar -d C:\WINDOWS\Java\trustlib -x META-INF/*"
//   "<v:8>" with "abc" => "     abc";  "<v:08>" => "00000abc";  "<v:2>" => "abc"
//
// A process-wide table of global placeholders is expanded when a CFormat is
// built (unless flag kSkipGlobals is given); nothing in this program adds
// entries to it, so it stays empty.
#pragma once

#include <cstdint>

#include "library/core/CString.h"

namespace Vantu {

// Formats value under spec into destination (empty on entry). Returning true
// asks Substitute to insert the destination's text.
using CFormatter = bool (*)(const char* spec, const char* value, CString& destination);

// The widest field a spec may ask for. A wider width is refused: ParseSpec
// reports it as 0 and returns false, so the value goes in unpadded.
//   "<v:4096>" pads to 4096;  "<v:4097>", "<v:999999999>" => the bare value
inline constexpr int32_t kMaxFieldWidth = 4096;

// The standard formatter: the value right-aligned in the spec's width, padded
// with blanks or zeros; never cut. Always true. Null spec or value count as "".
bool PadValue(const char* spec, const char* value, CString& destination);

// Reads a spec into its conversion letter (0 when none), pad character and
// width. True when the digits are followed by the end of the spec or by a
// conversion letter; false when another character follows (conversion is
// then left untouched, pad and width are still set) or when the width is
// above kMaxFieldWidth (width is then 0).
bool ParseSpec(const char* spec, char& conversion, char& pad, int32_t& width);

// True for a delimiters text of exactly two different characters, neither of
// them NUL; null stands for "<>" and is valid too.
bool AreValidDelimiters(const char* delimiters);

// Replaces <name> of every global entry in text by its value, repeating while
// a pass made a replacement. Returns the number of replacements. A table whose
// values refer to each other stops after a bounded number of replacements.
// Invalid delimiters (see AreValidDelimiters) replace nothing: 0.
int32_t ExpandGlobals(CString& text, const char* delimiters = nullptr);

// The global placeholder table. Entries keep their own copies of name and
// value and live until ClearGlobalPlaceholders or the end of the process.
void AddGlobalPlaceholder(const char* name, const char* value);
void ClearGlobalPlaceholders();

class CFormat : public CString {
 public:
  static constexpr uint32_t kSkipGlobals = 0x1;
  static constexpr int32_t kMaxSpecLength = 10;

  // delimiters: exactly two different characters (opening, closing), or
  // null for "<>". Any other delimiters text ("", "<", "||", "<<>") is
  // refused: the format then has no placeholders (GetDelimiters() is "",
  // Substitute and FindPlaceholder find nothing) and keeps its text as given.
  explicit CFormat(const char* text, const char* delimiters = nullptr, uint32_t flags = 0);
  ~CFormat() override = default;

  // Replaces every placeholder of that name. Returns true when at least one
  // formatter result was inserted; a null name, value or formatter changes
  // nothing and gives false. Text that is not a well-formed placeholder
  // stays untouched. Inserted text is searched again, so that a placeholder
  // it forms with the text after it is replaced too ("<v>>" with "<v" gives
  // "<v"); but a value that holds a whole placeholder of its own name is
  // inserted once and the search goes on after it ("a<v>b" with "x<v>"
  // gives "ax<v>b").
  bool Substitute(const char* name, const char* value, CFormatter formatter = PadValue);

  // Finds the next placeholder of that name at or after start, cuts it out
  // of the text and returns where it was (or -1). spec receives its spec
  // (terminated; empty when none) and must hold kMaxSpecLength + 1 bytes.
  int32_t FindPlaceholder(int32_t start, const char* name, char* spec);

  const char* GetDelimiters() const { return delimiters; }

 private:
  char delimiters[3];
};

}  // namespace Vantu
