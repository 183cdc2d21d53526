/*
 * Keeps one Last.fm session in the keychain, with the session key stored as the entry's password,
 * and turns it back into a client.
 */
#include "core/app/last_fm_keychain.h"

namespace Tulk {

char const LastFmKeychain::kService[] = "com.corvel.tulk.lastfm";

LastFmKeychain::LastFmKeychain(boost::shared_ptr<IKeychain> const& keychain)
    : _keychain(keychain) {}

boost::shared_ptr<LastFmProtocol> LastFmKeychain::restore() {
  std::string const key = _keychain->password(kService);
  // Only the key is required; an empty user name is passed on.
  if (key.empty()) return boost::shared_ptr<LastFmProtocol>();
  return LastFmProtocol::create(key, _keychain->userName(kService));
}

void LastFmKeychain::save(LastFmProtocol const& client) {
  // A client without a session leaves the stored entry as it was.
  if (!client.isAuthenticated()) return;
  _keychain->save(kService, client.userName(), client.sessionKey());
}

void LastFmKeychain::forget() { _keychain->forget(kService); }

}  // namespace Tulk
