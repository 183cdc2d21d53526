/*
 * Wraps a jsoncpp CharReader so that a parse ends in true or false instead of an exception. The
 * constructor fixes the syntax settings once, parse() runs the kept reader over a byte range and
 * settles what the caller sees on failure, and parseJson() builds a throwaway parser for a single
 * text.
 */
#include "core/base/json_parser.h"

#include <exception>

#include <json/reader.h>
#include <json/value.h>

namespace Base {

JsonParser::JsonParser() {
  Json::CharReaderBuilder builder;
  // The classic reader's features (Json::Features::all()).
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  builder["allowTrailingCommas"] = false;
  builder["strictRoot"] = false;
  builder["allowDroppedNullPlaceholders"] = false;
  builder["allowNumericKeys"] = false;
  builder["allowSingleQuotes"] = false;
  builder["failIfExtra"] = false;
  builder["rejectDupKeys"] = false;
  builder["allowSpecialFloats"] = false;
  builder["skipBom"] = false;
  // Bounds the reader's recursion. Past this depth it throws, which parse() can catch; with no
  // bound, deep nesting would exhaust the call stack, which no catch block can handle.
  builder["stackLimit"] = kDepthLimit;
  _reader.reset(builder.newCharReader());
}

JsonParser::~JsonParser() {}

bool JsonParser::parse(char const* begin, char const* end, Json::Value* root,
                       std::string* errors) {
  *root = Json::Value();
  std::string reason;
  bool parsed = false;
  try {
    parsed = _reader->parse(begin, end, root, &reason);
  } catch (std::exception const& error) {
    // jsoncpp throws past its nesting limit; a parser out of memory throws
    // too. Either way the text is not taken.
    reason = error.what();
    parsed = false;
  }
  // A failed read can leave a partly filled tree in *root, so it is reset here for both kinds of
  // failure, reported and thrown.
  if (!parsed) {
    *root = Json::Value();
    if (errors) *errors = reason;
  }
  return parsed;
}

bool parseJson(std::string const& text, Json::Value* root,
               std::string* errors) {
  JsonParser parser;
  return parser.parse(text.data(), text.data() + text.size(), root, errors);
}

}  // namespace Base
