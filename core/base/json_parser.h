// Parses JSON text for every reader of outside or stored JSON: service and
// Last.fm answers, cookie documents, stored records and the settings file.
//
// The syntax is that of jsoncpp's classic Json::Reader: comments allowed,
// any value at the root, text after the first value ignored, no trailing
// commas. Unlike a bare jsoncpp reader, a parse never throws: whatever the
// library raises (nesting deeper than kDepthLimit levels, memory running
// out) counts as text that does not parse, so hostile text cannot end the
// program.
//
// Thread safety: one parser per thread; it keeps jsoncpp's reader between
// calls. parseJson may be called from any thread.

#ifndef TULK_CORE_BASE_JSON_PARSER_H_
#define TULK_CORE_BASE_JSON_PARSER_H_

#include <memory>
#include <string>

namespace Json {
class CharReader;
class Value;
}  // namespace Json

namespace Base {

class JsonParser {
 public:
  // Arrays and objects nested deeper than this do not parse.
  static int const kDepthLimit = 1000;

  JsonParser();
  ~JsonParser();

  JsonParser(JsonParser const&) = delete;
  JsonParser& operator=(JsonParser const&) = delete;

  // Parses [begin, end) into *root. On failure returns false, leaves *root
  // null and, when errors is given, puts the reason there.
  bool parse(char const* begin, char const* end, Json::Value* root,
             std::string* errors = nullptr);

 private:
  std::unique_ptr<Json::CharReader> _reader;
};

// One-off parse of text with a parser of its own.
bool parseJson(std::string const& text, Json::Value* root,
               std::string* errors = nullptr);

}  // namespace Base

#endif  // TULK_CORE_BASE_JSON_PARSER_H_
