// tulk-standin: the music service and Last.fm on 127.0.0.1 with a demo
// account, for trying the program without an account of the real service.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/md5.h"
#include "standin/demo_account.h"
#include "standin/standin_lastfm.h"
#include "standin/standin_music_service.h"
#include "standin/standin_server.h"

namespace {

// The "ready" line described here must keep the order in which main prints its fields, since a
// program starting this one reads them by position.
char const kUsage[] =
    "Usage: tulk-standin --clips DIR [--email ADDRESS] [--password TEXT]\n"
    "                    [--state FILE] [--hold-library-until FILE]\n"
    "\n"
    "Serves a demo account of the music service, with its sign-in page, and a\n"
    "Last.fm stand-in on 127.0.0.1 (a free port), until interrupted.\n"
    "\n"
    "  --clips DIR        MP3 clips for the songs: DIR/clips.txt lists one clip a\n"
    "                     line as \"FILE DURATION_MILLIS\" (FILE relative to DIR)\n"
    "  --email ADDRESS    the address filled into the sign-in form\n"
    "  --password TEXT    the password the sign-in accepts (filled in too)\n"
    "  --state FILE       keeps the sign-ins issued and the account's edits\n"
    "                     (library, ratings, playlists) in FILE, read at the\n"
    "                     start and written after every change\n"
    "  --hold-library-until FILE\n"
    "                     answers the library's first page only once FILE exists\n"
    "  --help             this text\n"
    "\n"
    "Once serving, one line goes to standard output:\n"
    "  ready BASE_URL MUSIC_HOST CLIENT_KEY LASTFM_HOST LASTFM_API_KEY LASTFM_SECRET\n"
    "        LASTFM_USER LASTFM_SESSION\n"
    "(one line; the Last.fm values are the stand-in's own: its API key and shared\n"
    "secret, and a session of the demo's Last.fm user that exists from the start;\n"
    "its authorisation page grants every token to that user). Then each request\n"
    "served goes to standard error (method and path), and each Last.fm call as\n"
    "\"lastfm METHOD\" (with \" bad-signature\" when its signature is wrong).\n";

// The one thing the signal handler touches. volatile sig_atomic_t makes the write valid inside a
// handler and forces the loop in main to read it afresh; saving and output happen in main, not in
// the handler.
volatile sig_atomic_t gStop = 0;

void stop(int) { gStop = 1; }

// Written through a temporary file renamed over it: a reader (the next
// run) sees the earlier state or the new one.
void writeState(std::string const& path, std::string const& text) {
  // Placed beside the target so that both are on one file system, which rename needs to replace a
  // file in one step.
  std::string const temporary = path + ".tmp";
  {
    // The inner block ends the stream's life, which flushes and closes it before the rename. If
    // the temporary file cannot be opened, the return leaves the earlier state as it was.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return;
  }
  std::rename(temporary.c_str(), path.c_str());
}

// Returns false, with bytes untouched, when the file cannot be opened. An empty file counts as
// read and gives empty bytes.
bool readFile(std::string const& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  bytes = out.str();
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string clipsFolder;
  std::string email = "demo@tulk.example";
  std::string password = "tulk-demo";
  std::string stateFile;
  std::string holdFile;
  for (int i = 1; i < argc; ++i) {
    std::string const arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // An option given last, without its value, fails the i + 1 test and is reported below as an
    // unknown argument.
    if ((arg == "--clips" || arg == "--email" || arg == "--password" || arg == "--state" ||
         arg == "--hold-library-until") &&
        i + 1 < argc) {
      // Moves i past the value, so a value is never taken for an option, even if it starts with
      // dashes.
      std::string const value = argv[++i];
      if (arg == "--clips") clipsFolder = value;
      if (arg == "--email") email = value;
      if (arg == "--password") password = value;
      if (arg == "--state") stateFile = value;
      if (arg == "--hold-library-until") holdFile = value;
      continue;
    }
    std::cerr << "tulk-standin: unknown argument " << arg << "\n\n" << kUsage;
    return 2;
  }
  if (clipsFolder.empty()) {
    std::cerr << kUsage;
    return 2;
  }

  std::vector<Standin::DemoClip> clips;
  // A missing file is not reported here: the first read fails, clips stays empty and the check
  // after the loop ends the program.
  std::ifstream index(clipsFolder + "/clips.txt");
  std::string file;
  unsigned duration = 0;
  // Splits on white space, so a file name cannot contain spaces. Reading ends at the first entry
  // whose duration is not a number; entries before it are kept.
  while (index >> file >> duration) {
    // Only plain names inside the folder.
    if (file.find('/') != std::string::npos || file.find("..") != std::string::npos) continue;
    Standin::DemoClip clip;
    clip.durationMillis = duration;
    // A clip that cannot be read is left out, so clip indexes count the loaded clips and not the
    // lines of the list.
    if (readFile(clipsFolder + "/" + file, clip.bytes)) clips.push_back(clip);
  }
  if (clips.empty()) {
    std::cerr << "tulk-standin: no clips in " << clipsFolder << "/clips.txt\n";
    return 1;
  }

  // Created before the rest because its port becomes part of host, which goes into the
  // configuration and into each song's art URL.
  Standin::Server server(16);
  std::string const host = "127.0.0.1:" + std::to_string(server.port());
  Standin::MusicServiceConfig config;
  config.musicHost = host;
  config.cookieDomain = "127.0.0.1";
  config.password = password;
  config.prefillEmail = email;
  config.prefillPassword = password;
  config.narrowCatalogue = true;
  Standin::MusicService service(server, config);
  Standin::LastFm lastFm(server);
  std::string const lastFmUser = "demo";
  // Derived from fixed text, so the session key is the same in every run and a client that stored
  // it can go on using it.
  std::string const lastFmSession = Tulk::md5Hex("demo-session:" + lastFmUser).substr(0, 32);
  lastFm.addSession(lastFmSession, lastFmUser);
  lastFm.serveAuthorisationPage(lastFmUser);
  // Passing clips.size() keeps each clip index within the same vector that serveDemoAccount gets
  // next.
  Standin::DemoAccount const account = Standin::makeDemoAccount(host, clips.size());
  Standin::serveDemoAccount(account, clips, server, service, lastFm);
  // The state of an earlier run, when kept: its sign-ins still hold, its
  // edits stay made.
  Json::StreamWriterBuilder writer;
  // No indentation puts the JSON on one line.
  writer["indentation"] = "";
  std::string written;
  // Has to come after serveDemoAccount: a restored library and playlists replace the demo's, and
  // in the other order the demo's would overwrite the saved edits. A file that is missing or does
  // not parse leaves the demo as built.
  if (!stateFile.empty()) {
    std::string text;
    Json::Value saved;
    if (readFile(stateFile, text) && Json::Reader().parse(text, saved)) service.restoreState(saved);
    // Taken after the restore as the baseline for saveState, so nothing is written until the state
    // differs from what the run started with.
    written = Json::writeString(writer, service.savedState());
  }
  bool holding = !holdFile.empty();
  // Set before the ready line goes out, so a client that waits for that line cannot fetch the page
  // ahead of the hold.
  if (holding) service.holdBackPage(1);

  // Installed before the ready line, so a caller that interrupts as soon as it has read it still
  // gets the orderly exit with its last save.
  signal(SIGINT, stop);
  signal(SIGTERM, stop);
  // std::endl flushes, without which a program reading through a pipe could wait for this line
  // indefinitely.
  std::cout << "ready " << server.baseUrl() << " " << host << " " << config.clientKey << " "
            << lastFm.apiHost() << " " << Standin::LastFm::kApiKey << " "
            << Standin::LastFm::kSecret << " " << lastFmUser << " " << lastFmSession << std::endl;
  // Each request, as it is served, on standard error (method and path).
  std::size_t logged = 0;
  std::size_t loggedCalls = 0;
  // Compares the serialized text instead of tracking single edits, so any change that savedState
  // includes leads to a write and an idle service causes none.
  auto const saveState = [&]() {
    if (stateFile.empty()) return;
    std::string const text = Json::writeString(writer, service.savedState());
    if (text == written) return;
    writeState(stateFile, text);
    written = text;
  };
  while (!gStop) {
    // Sets the pace of all that follows: edits, log lines and the appearance of the hold file are
    // noticed about five times a second.
    usleep(200000);
    if (holding && access(holdFile.c_str(), F_OK) == 0) {
      service.releasePages();
      holding = false;
    }
    saveState();
    std::vector<Standin::RecordedRequest> const requests = server.requests();
    for (; logged < requests.size(); ++logged)
      std::cerr << requests[logged].method << " " << requests[logged].path << std::endl;
    std::vector<Standin::LastFm::Call> const calls = lastFm.calls();
    for (; loggedCalls < calls.size(); ++loggedCalls) {
      std::cerr << "lastfm " << calls[loggedCalls].method
                << (calls[loggedCalls].signatureValid ? "" : " bad-signature") << std::endl;
    }
  }
  // Catches edits made after the loop's last save.
  saveState();
  // Lets go of a page still held because the hold file never appeared.
  service.releasePages();
  return 0;
}
