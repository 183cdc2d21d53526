/*
 * Queries the sound server and turns its sinks into device entries with stable ids. query() opens
 * a short-lived connection on a main loop run by the calling thread, and the callbacks write sinks
 * and default name through the Query it shares with them. entriesFor() then flattens sinks and
 * ports into entries, which entries(), list() and defaultOutput() hand out. find() goes the other
 * way, from an id back to the sink and port it was hashed from.
 */
#include "core/linux/pulse_device_list.h"

#include <pulse/pulseaudio.h>

#include "core/base/log_stream.h"

namespace Tulk {

namespace {

// Gives up on a server that accepts the connection but does not answer.
const pa_usec_t kQueryTimeoutUsec = 5 * PA_USEC_PER_SEC;

// Lives on the stack of query() and reaches each callback as userdata. It must outlive the
// context, which is why query() releases the context before it returns.
struct Query {
  pa_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  int pending = 0;  // requests still to answer
  bool failed = false;
  bool done = false;
  std::vector<PulseSink>* sinks = nullptr;
  std::string* defaultSinkName = nullptr;
};

// Each of the two requests ends here exactly once, whichever answers first: pending goes 2, 1, 0,
// and only the 0 ends the loop in query().
void finishRequest(Query* query) {
  if (--query->pending == 0) query->done = true;
}

void onSink(pa_context*, pa_sink_info const* info, int eol, void* userdata) {
  Query* query = static_cast<Query*>(userdata);
  // The server calls this once per sink with eol 0, then a last time with a nonzero eol and no
  // info. A negative eol reports an error, and it still counts as an answer.
  if (eol != 0) {
    if (eol < 0) query->failed = true;
    finishRequest(query);
    return;
  }
  query->sinks->push_back(PulseDeviceList::sinkFromInfo(*info));
}

void onServer(pa_context*, pa_server_info const* info, void* userdata) {
  Query* query = static_cast<Query*>(userdata);
  // A server that names no default sink leaves the name empty; that is not a failure of the query.
  if (info && info->default_sink_name) *query->defaultSinkName = info->default_sink_name;
  finishRequest(query);
}

void onContextState(pa_context* context, void* userdata) {
  Query* query = static_cast<Query*>(userdata);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
      // Set before either request is sent, so that the first answer cannot bring the count to 0
      // while the second is outstanding.
      query->pending = 2;
      pa_operation* op = pa_context_get_sink_info_list(context, onSink, query);
      // Unref only gives up this reference; the request itself goes on and its callback still
      // comes.
      if (op) pa_operation_unref(op); else { query->failed = true; query->done = true; }
      op = pa_context_get_server_info(context, onServer, query);
      if (op) pa_operation_unref(op); else { query->failed = true; query->done = true; }
      break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      query->failed = true;
      query->done = true;
      break;
    default:
      break;
  }
}

void onTimeout(pa_mainloop_api*, pa_time_event*, struct timeval const*, void* userdata) {
  Query* query = static_cast<Query*>(userdata);
  query->failed = true;
  query->done = true;
}

}  // namespace

std::uint32_t PulseDeviceList::idForName(std::string const& name) {
  // FNV-1a: stable across runs and builds, unlike std::hash.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  // 0 is reserved: in the high half of an id it means that no port is given.
  return hash == 0 ? 1 : hash;
}

PulseSink PulseDeviceList::sinkFromInfo(pa_sink_info const& info) {
  PulseSink sink;
  sink.name = info.name ? info.name : "";
  // A missing or empty description falls back to the sink's name, so the entry has something to
  // show.
  sink.description = info.description && *info.description ? info.description : sink.name;
  for (uint32_t i = 0; i < info.n_ports; ++i) {
    pa_sink_port_info const* port = info.ports[i];
    // A port without a name could be neither hashed into an id nor selected later.
    if (!port || !port->name) continue;
    sink.ports.push_back({port->name, port->description ? port->description : ""});
  }
  return sink;
}

unsigned long long PulseDeviceList::deviceId(std::string const& sinkName,
                                             std::string const& portName) {
  unsigned long long id = idForName(sinkName);
  // With a sink hash of 0x11 and a port hash of 0x22 the id is 0x0000002200000011; without a port
  // it stays 0x11.
  if (!portName.empty()) id |= static_cast<unsigned long long>(idForName(portName)) << 32;
  return id;
}

std::vector<PulseDeviceEntry> PulseDeviceList::entriesFor(std::vector<PulseSink> const& sinks) {
  std::vector<PulseDeviceEntry> entries;
  for (PulseSink const& sink : sinks) {
    if (sink.name.empty()) continue;
    if (sink.ports.empty()) {
      entries.push_back({deviceId(sink.name, ""), sink.description, sink.name, ""});
      continue;
    }
    for (PulseSink::Port const& port : sink.ports) {
      entries.push_back({deviceId(sink.name, port.name),
                         sink.description + " (" + port.description + ")", sink.name, port.name});
    }
  }
  return entries;
}

bool PulseDeviceList::find(std::vector<PulseDeviceEntry> const& entries, unsigned long long id,
                           PulseDeviceEntry* found) {
  for (PulseDeviceEntry const& entry : entries) {
    // The first match wins. For a sink with ports A and B, an id with B's hash skips A's entry,
    // while an id without a port takes A's entry and clears its portName. *found is untouched when
    // nothing matches.
    if (devicePart(entry.id) != devicePart(id)) continue;
    if (sourcePart(id) != 0 && sourcePart(entry.id) != sourcePart(id)) continue;
    *found = entry;
    // A device id without a port stands for the sink as a whole.
    if (sourcePart(id) == 0) found->portName.clear();
    return true;
  }
  return false;
}

bool PulseDeviceList::query(std::string const& server, std::vector<PulseSink>* sinks,
                            std::string* defaultSinkName) {
  sinks->clear();
  defaultSinkName->clear();
  Query query;
  query.sinks = sinks;
  query.defaultSinkName = defaultSinkName;
  query.loop = pa_mainloop_new();
  if (!query.loop) return false;
  pa_mainloop_api* api = pa_mainloop_get_api(query.loop);
  query.context = pa_context_new(api, "Tulk device list");
  bool ok = false;
  if (query.context) {
    pa_context_set_state_callback(query.context, onContextState, &query);
    if (pa_context_connect(query.context, server.empty() ? nullptr : server.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      // Created without a time, so it is unarmed until time_restart. It is armed once, so the five
      // seconds cover connecting and both answers together.
      pa_time_event* timeout =
          api->time_new(api, nullptr, onTimeout, &query);
      struct timeval tv;
      api->time_restart(timeout, pa_timeval_add(pa_gettimeofday(&tv), kQueryTimeoutUsec));
      while (!query.done) {
        // Blocks until there is something to dispatch; the callbacks set done from inside this
        // call.
        if (pa_mainloop_iterate(query.loop, 1, nullptr) < 0) {
          query.failed = true;
          break;
        }
      }
      api->time_free(timeout);
      ok = !query.failed;
    }
    // Detached first, because disconnecting changes the context's state and would call
    // onContextState again.
    pa_context_set_state_callback(query.context, nullptr, nullptr);
    pa_context_disconnect(query.context);
    pa_context_unref(query.context);
  }
  // The context and the timer work through this loop's api, so the loop goes last.
  pa_mainloop_free(query.loop);
  if (!ok) {
    // Sinks may have arrived before the failure; the caller gets a complete answer or none.
    sinks->clear();
    defaultSinkName->clear();
  }
  return ok;
}

std::vector<AudioDevice> PulseDeviceList::list(std::string const& server) {
  std::vector<AudioDevice> devices;
  for (PulseDeviceEntry const& entry : entries(server)) devices.push_back(AudioDevice(entry.id, entry.name));
  return devices;
}

std::vector<PulseDeviceEntry> PulseDeviceList::entries(std::string const& server) {
  std::vector<PulseSink> sinks;
  std::string defaultSink;
  if (!query(server, &sinks, &defaultSink)) {
    Base::LogStream() << "cannot reach the sound server to list its outputs";
    return std::vector<PulseDeviceEntry>();
  }
  return entriesFor(sinks);
}

unsigned long long PulseDeviceList::defaultOutput(std::string const& server) {
  std::vector<PulseSink> sinks;
  std::string defaultSink;
  if (!query(server, &sinks, &defaultSink)) return 0;
  for (PulseSink const& sink : sinks) {
    // The id carries no port, so find() resolves it to the sink as a whole even when the sink has
    // ports.
    if (sink.name == defaultSink) return idForName(sink.name);
  }
  std::vector<PulseDeviceEntry> entries = entriesFor(sinks);
  return entries.empty() ? 0 : entries.front().id;
}

}  // namespace Tulk
