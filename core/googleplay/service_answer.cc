/*
 * Parses answer text into a shared JSON value, patching the array format first.
 */
#include "core/googleplay/service_answer.h"

#include "core/base/json_parser.h"
#include "core/googleplay/answer_patch.h"

namespace Tulk {

boost::shared_ptr<Json::Value> readServiceAnswer(std::string const& text, bool jsArray) {
  boost::shared_ptr<Json::Value> answer(new Json::Value);
  bool const parsed =
      jsArray ? Base::parseJson(patchJsArrayAnswer(text), answer.get())
              : Base::parseJson(text, answer.get());
  // Whatever a failed parse left in the value is dropped.
  if (!parsed) return boost::shared_ptr<Json::Value>();
  return answer;
}

}  // namespace Tulk
