// The demo account the stand-in serves to a person trying the program: a
// few thousand songs in albums by artists across genres, with covers drawn
// here, some playlists and radio stations, a catalogue of songs by other
// artists that searches find and stations play, and audio for every song taken
// from a folder of MP3 clips (songs share the clips; each song's length is
// its clip's).
//
// Thread safety: build once, then read only.
#ifndef TULK_STANDIN_DEMO_ACCOUNT_H_
#define TULK_STANDIN_DEMO_ACCOUNT_H_

#include <string>
#include <vector>

#include "standin/standin_music_service.h"

namespace Standin {

class LastFm;

struct DemoClip {
  std::string bytes;  // an MP3 file
  unsigned durationMillis = 0;
};

struct DemoAccount {
  std::vector<ServiceSong> songs;
  struct Playlist {
    std::string id;
    std::string name;
    std::vector<std::string> songIds;
  };
  std::vector<Playlist> playlists;
  std::vector<std::pair<std::string, std::string>> stations;  // id, name
  // Song index -> clip index.
  std::vector<std::size_t> clipOfSong;
  // The service's catalogue beyond the library (ids "Tcat<n>"), and its
  // songs' clips.
  std::vector<ServiceSong> catalogue;
  std::vector<std::size_t> clipOfCatalogueSong;
  // The catalogue songs the account thumbed up (indexes into catalogue):
  // the service's own thumbs-up list, rated 5.
  std::vector<std::size_t> thumbedUpCatalogueSongs;
  // Album id -> cover path on the server.
  std::vector<std::pair<std::string, std::string>> covers;
};

// The account: artists x albums x tracks songs (ids "demo-<n>"), art URLs
// on host ("//" + host + "/art/<album>.png").
DemoAccount makeDemoAccount(std::string const& host, std::size_t clips, int artists = 60,
                            int albumsPerArtist = 4, int tracksPerAlbum = 10);

// A square PNG cover of that size for the album, coloured from its name.
std::string coverPng(std::string const& album, int size);

// Puts the account on the services: library, catalogue, thumbs-up list,
// playlists, stations, streams (each song's clip in two parts), covers, and
// Last.fm album images.
void serveDemoAccount(DemoAccount const& account, std::vector<DemoClip> const& clips,
                      Server& server, MusicService& service, LastFm& lastFm);

}  // namespace Standin

#endif  // TULK_STANDIN_DEMO_ACCOUNT_H_
