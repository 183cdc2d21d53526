// The Last.fm session kept in the keychain: one item, service name
// "com.corvel.tulk.lastfm", account name = the Last.fm user name, secret
// data = the session key unchanged. The session key lives nowhere else: not
// in the preferences, not in a log line.
//
// Thread safety: as the keychain given (any thread for the platform's).

#ifndef TULK_CORE_APP_LAST_FM_KEYCHAIN_H_
#define TULK_CORE_APP_LAST_FM_KEYCHAIN_H_

#include <string>

#include <boost/shared_ptr.hpp>

#include "core/contracts/i_keychain.h"
#include "core/app/last_fm_protocol.h"

namespace Tulk {

class LastFmKeychain {
 public:
  static char const kService[];

  explicit LastFmKeychain(boost::shared_ptr<IKeychain> const& keychain);

  // A client for the stored session; empty when no session key is stored.
  boost::shared_ptr<LastFmProtocol> restore();
  // Stores the client's session, replacing an earlier one; a client without
  // a session key stores nothing.
  void save(LastFmProtocol const& client);
  // Deletes the stored session.
  void forget();

 private:
  boost::shared_ptr<IKeychain> _keychain;
};

}  // namespace Tulk

#endif  // TULK_CORE_APP_LAST_FM_KEYCHAIN_H_
