/*
 * Reads Last.fm answers in two stages: readLastFmAnswer parses the body and separates errors from
 * results, and the other functions pick single values out of the parsed answer.
 */
#include "core/app/last_fm_answer.h"

#include "core/base/json_parser.h"
#include "core/base/json_read.h"

namespace Tulk {

namespace {

char const kErrorInResponse[] = "Error in response";

}  // namespace

Json::Value readLastFmAnswer(std::string const& body, std::string& error) {
  Json::Value answer;
  if (!Base::parseJson(body, &answer)) {
    error = kErrorInResponse;
    return answer;
  }
  Json::Value const& lastFmError = Base::jsonMember(answer, "error");
  // A missing "error" and one that is JSON null both count as success.
  if (lastFmError.isNull()) return answer;
  // With "error": 6 and an empty "message" the error becomes "6".
  std::string text = Base::jsonText(Base::jsonMember(answer, "message"));
  if (text.empty()) text = Base::jsonText(lastFmError);
  // An error given as a list, an object or empty text still is one: an
  // empty error would read as success to every caller.
  error = text.empty() ? std::string(kErrorInResponse) : text;
  return Json::Value();
}

std::string lastFmToken(Json::Value const& answer) {
  return Base::jsonText(Base::jsonMember(answer, "token"));
}

LastFmSessionAnswer lastFmSession(Json::Value const& answer) {
  Json::Value const& session = Base::jsonMember(answer, "session");
  LastFmSessionAnswer read;
  read.key = Base::jsonText(Base::jsonMember(session, "key"));
  read.name = Base::jsonText(Base::jsonMember(session, "name"));
  return read;
}

// The result refers into answer, or to a shared null value, so it must not be used after answer is
// gone. Method names are compared exactly, including case.
Json::Value const& lastFmImages(Json::Value const& answer, std::string const& method) {
  if (method == "album.getInfo")
    return Base::jsonMember(Base::jsonMember(answer, "album"), "image");
  if (method == "track.getInfo") {
    Json::Value const& album = Base::jsonMember(Base::jsonMember(answer, "track"), "album");
    return Base::jsonMember(album, "image");
  }
  if (method == "artist.getInfo")
    return Base::jsonMember(Base::jsonMember(answer, "artist"), "image");
  return Json::Value::nullSingleton();
}

bool isEmptyLastFmAnswer(Json::Value const& answer) {
  // Only containers are tested for elements: 0, false and an empty text are not empty answers.
  return answer.isNull() || ((answer.isArray() || answer.isObject()) && answer.empty());
}

}  // namespace Tulk
