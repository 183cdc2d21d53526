// A playlist with a fixed name and id over a given song list. Nothing can
// be dropped on it; every other operation keeps the IPlaylist defaults.
#ifndef TULK_CORE_MODEL_BASIC_PLAYLIST_H_
#define TULK_CORE_MODEL_BASIC_PLAYLIST_H_

#include "core/model/i_playlist.h"

namespace Tulk {

class BasicPlaylist : public IPlaylist {
 public:
  BasicPlaylist(boost::weak_ptr<ISession> session, std::string const& name,
                std::string const& id, boost::shared_ptr<ISongArray> songArray);

  std::string id() override { return _id; }
  std::string name() override { return _name; }
  // The name is fixed.
  void setName(std::string const&) override {}
  boost::shared_ptr<ISongArray> songArray() override { return _songArray; }
  boost::shared_ptr<ISongIntent> intentForSongs(
      std::vector<SongEntry> const&) override {
    return boost::shared_ptr<ISongIntent>();
  }

 private:
  boost::shared_ptr<ISongArray> _songArray;
  std::string _id;
  std::string _name;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_BASIC_PLAYLIST_H_
