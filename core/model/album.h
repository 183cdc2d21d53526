// Albums delivered by a catalogue search; the service client asks for an
// album's songs by its name.
#ifndef TULK_CORE_MODEL_ALBUM_H_
#define TULK_CORE_MODEL_ALBUM_H_

#include <string>

namespace Tulk {

class IAlbum {
 public:
  virtual ~IAlbum() {}
  // False for a null pointer and for any other kind of album.
  virtual bool isEqual(IAlbum const* other) const = 0;
  virtual std::string name() const = 0;
};

class Album : public IAlbum {
 public:
  explicit Album(std::string const& name) : _name(name) {}
  bool isEqual(IAlbum const* other) const override;
  std::string name() const override { return _name; }

 private:
  std::string _name;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_ALBUM_H_
