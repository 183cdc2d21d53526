// "Start Radio" / "Create Instant Mix" (with " for Artist" or " for Album"
// after the column the menu was opened on): asks the session for a new
// station seeded by one song and, when one comes back, selects the radio
// category and plays the station.
//
// apply returns at once; the request runs on the session's request
// executor, which also calls the application object.
#ifndef TULK_CORE_GOOGLEPLAY_CREATE_RADIO_INTENT_H_
#define TULK_CORE_GOOGLEPLAY_CREATE_RADIO_INTENT_H_

#include "core/model/i_song_intent.h"

namespace Tulk {

class GooglePlaySession;
class IApp;

class CreateRadioIntent : public ISongNoIndexIntent {
 public:
  CreateRadioIntent(boost::shared_ptr<GooglePlaySession> const& session,
                    boost::shared_ptr<IApp> const& app, std::string const& kind)
      : _session(session), _app(app), _kind(kind) {}
  std::string name() const override;
  // Only for exactly one song.
  void apply(std::vector<boost::shared_ptr<ISong>> const& songs) const override;

 private:
  boost::shared_ptr<GooglePlaySession> _session;
  boost::shared_ptr<IApp> _app;
  std::string _kind;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_CREATE_RADIO_INTENT_H_
