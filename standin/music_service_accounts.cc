// MusicService's accounts: one state for every address that has none of
// its own, and one for each address made separate.
#include "standin/standin_music_service.h"

#include "core/base/ascii_case.h"

namespace Standin {

// Gives the lowercased address if it was made separate and otherwise the empty string, which is
// the key of the shared account. With only "a@x" separate, "A@X" gives "a@x" and "b@x" gives "".
// The caller must hold _mutex.
std::string MusicService::accountKeyLocked(std::string const& email) const {
  // As the service, an address in any letter case names one account.
  std::string const key = Base::asciiLowercase(email);
  return _separateAccounts.count(key) ? key : std::string();
}

// The live fields such as _library hold the chosen account, and _otherAccounts holds the rest.
// Swapping moves the contents without copying songs. The caller must hold _mutex.
void MusicService::chooseAccountLocked(std::string const& key) {
  if (key == _chosenAccount) return;
  AccountState& parked = _otherAccounts[_chosenAccount];
  parked.library.swap(_library);
  parked.playlists.swap(_playlists);
  std::swap(parked.thumbsUpSet, _thumbsUpSet);
  parked.thumbsUp.swap(_thumbsUp);
  parked.stations.swap(_stations);
  // Creates an empty state when this account is chosen for the first time.
  AccountState& chosen = _otherAccounts[key];
  _library.swap(chosen.library);
  _playlists.swap(chosen.playlists);
  std::swap(_thumbsUpSet, chosen.thumbsUpSet);
  _thumbsUp.swap(chosen.thumbsUp);
  _stations.swap(chosen.stations);
  // Keeps the rule that the chosen account has no entry in the map, so library and playlists
  // cannot find an outdated one.
  _otherAccounts.erase(key);
  _chosenAccount = key;
}

// Call this before chooseAccount for the address, which would otherwise resolve to the shared
// account.
void MusicService::separateAccount(std::string const& email) {
  std::lock_guard<std::mutex> lock(_mutex);
  _separateAccounts.insert(Base::asciiLowercase(email));
}

void MusicService::chooseAccount(std::string const& email) {
  std::lock_guard<std::mutex> lock(_mutex);
  chooseAccountLocked(accountKeyLocked(email));
}

// Reads an account without switching to it. One made separate but never chosen has no entry yet
// and gives an empty list.
std::vector<ServiceSong> MusicService::library(std::string const& email) const {
  std::lock_guard<std::mutex> lock(_mutex);
  std::string const key = accountKeyLocked(email);
  if (key == _chosenAccount) return _library;
  auto const found = _otherAccounts.find(key);
  return found == _otherAccounts.end() ? std::vector<ServiceSong>() : found->second.library;
}

std::vector<ServicePlaylist> MusicService::playlists(std::string const& email) const {
  std::lock_guard<std::mutex> lock(_mutex);
  std::string const key = accountKeyLocked(email);
  if (key == _chosenAccount) return _playlists;
  auto const found = _otherAccounts.find(key);
  return found == _otherAccounts.end() ? std::vector<ServicePlaylist>()
                                       : found->second.playlists;
}

}  // namespace Standin
