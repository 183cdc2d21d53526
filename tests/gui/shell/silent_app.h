// The program's application object with its sound captured instead of
// played, that a test can take apart again (between two launches, or
// before the stand-in it talks to goes away).
#ifndef TULK_TESTS_GUI_SHELL_SILENT_APP_H_
#define TULK_TESTS_GUI_SHELL_SILENT_APP_H_

#include <atomic>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "gui/shell/app.h"
#include "core/playback/capture_worker.h"

namespace Tulk {

class SilentApp : public App {
 public:
  // What the capturing output keeps of the sound: only the counts, or the
  // samples too (for a test that listens to what was played).
  enum Keep { kCountsOnly, kSamples };

  SilentApp(boost::shared_ptr<SettingsFilePreferences> const& preferences,
            boost::shared_ptr<IKeychain> const& keychain, CaptureWorker::Mode pace,
            Keep keep = kCountsOnly)
      : SilentApp(preferences, keychain, pace, keep,
                  boost::make_shared<boost::shared_ptr<CaptureWorker>>()) {}

  // The output this app made; none when the process's playback, made once
  // per process, was made by an earlier app.
  boost::shared_ptr<CaptureWorker> output() const { return *_output; }
  // Whether an app of this process has made the process's playback already.
  static bool playbackMade() { return madeInProcess(); }

  void release() {
    _serviceManager.reset();
    _preferencesPanel.reset();
    _sessionManager.reset();
    _player.reset();
  }

 private:
  // The factory may outlive the app (the playback keeps it process-wide),
  // so the output it makes is noted in a holder they share.
  SilentApp(boost::shared_ptr<SettingsFilePreferences> const& preferences,
            boost::shared_ptr<IKeychain> const& keychain, CaptureWorker::Mode pace, Keep keep,
            boost::shared_ptr<boost::shared_ptr<CaptureWorker>> const& made)
      : App(preferences, keychain,
            [pace, keep, made] {
              madeInProcess() = true;
              *made = boost::make_shared<CaptureWorker>(pace, std::string(), keep == kSamples);
              return boost::shared_ptr<IPlaybackWorker>(*made);
            }),
        _output(made) {}

  // Set on whichever thread first asks for the process's playback.
  static std::atomic<bool>& madeInProcess() {
    static std::atomic<bool> made{false};
    return made;
  }

  boost::shared_ptr<boost::shared_ptr<CaptureWorker>> const _output;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_SHELL_SILENT_APP_H_
