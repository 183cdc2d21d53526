// Artists delivered by a catalogue search; the service client asks for an
// artist's songs by its name.
#ifndef TULK_CORE_MODEL_ARTIST_H_
#define TULK_CORE_MODEL_ARTIST_H_

#include <string>

namespace Tulk {

class IArtist {
 public:
  virtual ~IArtist() {}
  virtual std::string name() const = 0;
};

class Artist : public IArtist {
 public:
  explicit Artist(std::string const& name) : _name(name) {}
  std::string name() const override { return _name; }

 private:
  std::string _name;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_ARTIST_H_
