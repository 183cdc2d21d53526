#include "core/googleplay/answer_patch.h"

namespace Tulk {

namespace {

// Where a character stands relative to JSON strings, as a scan goes.
class StringTracker {
 public:
  // True when c lies outside every string (the quotes themselves count as
  // inside). Must see every character in order.
  bool outside(char c) {
    if (_inString) {
      if (_escaped) {
        _escaped = false;
      } else if (c == '\\') {
        _escaped = true;
      } else if (c == '"') {
        _inString = false;
      }
      return false;
    }
    if (c == '"') {
      _inString = true;
      return false;
    }
    return true;
  }

 private:
  bool _inString = false;
  bool _escaped = false;
};

// One pass of the patch: pattern "first second" becomes "first 0 second",
// or just "0" when collapse is set. The patterns hold no quote, so the
// passes never change where strings begin and end; a pass only needs to
// look at the character it last wrote, which is a quote when a string has
// just ended and so never matches.
std::string patchPass(std::string const& text, char first, char second,
                      bool collapse) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  StringTracker tracker;
  bool lastOutside = false;
  for (char c : text) {
    bool const outside = tracker.outside(c);
    if (outside && lastOutside && c == second && !out.empty() &&
        out.back() == first) {
      if (collapse) {
        out.back() = '0';
      } else {
        out.push_back('0');
        out.push_back(c);
      }
      lastOutside = true;
      continue;
    }
    out.push_back(c);
    lastOutside = outside;
  }
  return out;
}

}  // namespace

std::string patchJsArrayAnswer(std::string const& text) {
  std::string patched = patchPass(text, ',', ',', false);
  patched = patchPass(patched, '[', ',', false);
  patched = patchPass(patched, ',', ']', false);
  return patchPass(patched, '[', ']', true);
}

}  // namespace Tulk
