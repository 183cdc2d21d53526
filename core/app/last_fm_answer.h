// What the program reads out of Last.fm's JSON answers, as pure functions of
// the answer's text or parsed value, apart from the requests that fetch
// them (core/app/last_fm_protocol.h).
//
// An answer is outside input: any value may stand where an object, a text
// or an array is expected. Every read here goes through the non-throwing
// helpers of core/base/json_read.h; a member of the wrong shape reads as
// missing, so an answer of the wrong shape gives the same result as one
// that lacks what was asked for.
//
// Thread safety: pure functions of their arguments; any thread.

#ifndef TULK_CORE_APP_LAST_FM_ANSWER_H_
#define TULK_CORE_APP_LAST_FM_ANSWER_H_

#include <string>

#include <json/value.h>

namespace Tulk {

// The answer to a request whose transfer succeeded, from its body:
//   - a body that is not JSON: error = "Error in response", the answer null;
//   - an object whose "error" member is not null: error = its "message" as
//     text when not empty, else the "error" member as text (an error
//     number as its decimal digits); "Error in response" when neither
//     gives a text (an error is never read as success); the answer null;
//   - otherwise the parsed value, error untouched.
Json::Value readLastFmAnswer(std::string const& body, std::string& error);

// The "token" member of an auth.getToken answer as text; empty when missing
// or not a scalar.
std::string lastFmToken(Json::Value const& answer);

// The "session" object of an auth.getSession answer: its "key" and "name"
// as text. Both empty when the session is missing or not an object; a key
// or name that is not a scalar reads as empty.
struct LastFmSessionAnswer {
  std::string key;
  std::string name;
};
LastFmSessionAnswer lastFmSession(Json::Value const& answer);

// The image list of an information answer: "album" -> "image" for
// album.getInfo, "track" -> "album" -> "image" for track.getInfo, "artist"
// -> "image" for artist.getInfo; null for other methods and wherever a
// step is missing or of another shape. The list itself is not checked:
// LastFmService::chooseImage takes any value.
Json::Value const& lastFmImages(Json::Value const& answer, std::string const& method);

// Null, or an array or object without elements.
bool isEmptyLastFmAnswer(Json::Value const& answer);

}  // namespace Tulk

#endif  // TULK_CORE_APP_LAST_FM_ANSWER_H_
