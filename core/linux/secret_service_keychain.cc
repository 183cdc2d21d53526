/*
 * Stores one account name and secret per service name in the desktop's Secret Service, through
 * libsecret's blocking calls. Each operation opens its own service proxy and finds items by
 * service name alone. Reading takes the newest item found; saving adds a new item and only then
 * deletes the others, so a failure halfway leaves at least one to read. Saves and forgets share
 * one mutex, while reads take no lock. Failures end in a log line and an empty result or an early
 * return, not an exception.
 */
#include "core/linux/secret_service_keychain.h"

#include <cstring>
#include <memory>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <libsecret/secret.h>

#include "core/base/log_stream.h"

namespace Tulk {

namespace {

char const kServiceAttribute[] = "service";
char const kAccountAttribute[] = "account";

// Items are matched by their attributes alone, so items stored by other
// tools (secret-tool) under the same service name are seen as well.
SecretSchema const kSchema = {
    "com.corvel.tulk.Keychain",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {{kServiceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
     {kAccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Adding an item first and deleting the others afterwards is only sound when
// no other save or forget of this process runs in between.
boost::mutex& writeMutex() {
  // Constructed on the first call, so it is ready however early a keychain is used.
  static boost::mutex mutex;
  return mutex;
}

// The deleters below tie GLib's and libsecret's release functions to unique_ptr, which skips them
// for null; a call that set no error or found nothing needs no special case.
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
// Frees the list and drops its reference to each item. Item pointers taken from the list are
// borrowed and end with it.
struct ItemListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

typedef std::unique_ptr<GError, ErrorFree> ErrorPtr;
typedef std::unique_ptr<SecretService, ObjectUnref> ServicePtr;
typedef std::unique_ptr<SecretCollection, ObjectUnref> CollectionPtr;
typedef std::unique_ptr<SecretItem, ObjectUnref> ItemPtr;
typedef std::unique_ptr<GHashTable, HashTableUnref> AttributesPtr;
typedef std::unique_ptr<SecretValue, ValueUnref> ValuePtr;
typedef std::unique_ptr<GList, ItemListFree> ItemListPtr;

// The pointer is only borrowed; the ErrorPtr at the call site keeps the message alive until it is
// logged.
std::string messageOf(GError* error) {
  return error && error->message ? error->message : "unknown error";
}

// The text up to its first zero byte.
std::string untilZero(std::string const& text) {
  return std::string(text.c_str());
}

bool isUtf8(std::string const& text) {
  // With an explicit length GLib also rejects zero bytes inside the text, so a service name
  // containing one fails here.
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()),
                         nullptr);
}

// The Secret Service with an open session, or null after one log line.
ServicePtr connect() {
  GError* error = nullptr;
  ServicePtr service(
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
  // Takes ownership only after the call, since the call is what fills in error.
  ErrorPtr guard(error);
  if (!service) {
    Base::LogStream() << "keychain unavailable: " << messageOf(error);
  }
  return service;
}

AttributesPtr attributesFor(std::string const& service) {
  // The keys are static arrays and are not freed; the values are copies made with g_strdup, which
  // the table releases with g_free.
  AttributesPtr attributes(
      g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free));
  g_hash_table_insert(attributes.get(), const_cast<char*>(kServiceAttribute),
                      g_strdup(service.c_str()));
  return attributes;
}

// Every item of the service name, unlocked and with its secret loaded; none
// after one log line when the search failed.
ItemListPtr findItems(SecretService* secretService, std::string const& service,
                      char const* action) {
  // No account is given, so items of every account under this service match.
  AttributesPtr attributes = attributesFor(service);
  GError* error = nullptr;
  // Without SEARCH_ALL only one match would come back, and without LOAD_SECRETS the items would
  // carry no secret. SEARCH_UNLOCK can prompt the user, so this call may block for as long as the
  // prompt is open.
  ItemListPtr items(secret_service_search_sync(
      secretService, &kSchema, attributes.get(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                     SECRET_SEARCH_LOAD_SECRETS),
      nullptr, &error));
  ErrorPtr guard(error);
  // The error decides, not the list: a null list without an error is the normal answer when
  // nothing matches.
  if (error) {
    Base::LogStream() << "error " << action << " " << service
                      << " key: " << messageOf(error);
    return ItemListPtr();
  }
  return items;
}

std::string attributeOf(SecretItem* item, char const* name) {
  AttributesPtr attributes(secret_item_get_attributes(item));
  if (!attributes) return std::string();
  gpointer value = g_hash_table_lookup(attributes.get(), name);
  // Copied into a string before the table, which owns the value, is released.
  return value ? static_cast<char const*>(value) : std::string();
}

}  // namespace

SecretServiceKeychain::SecretServiceKeychain(std::string const& collectionAlias)
    : _collectionAlias(collectionAlias) {}

SecretServiceKeychain::~SecretServiceKeychain() {}

// This and password() each make a full read of their own, with a new search. Both return an empty
// string when there is no item, no account name or no service.
std::string SecretServiceKeychain::userName(std::string const& service) {
  return read(service).account;
}

std::string SecretServiceKeychain::password(std::string const& service) {
  return read(service).data;
}

SecretServiceKeychain::Item SecretServiceKeychain::read(
    std::string const& service) {
  Item result;
  if (!isUtf8(service)) {
    Base::LogStream() << "error reading key: service name is not UTF-8";
    return result;
  }
  ServicePtr secretService = connect();
  if (!secretService) return result;
  ItemListPtr items = findItems(secretService.get(), service, "reading");

  // The newest item wins; more than one is left only by an interrupted save.
  SecretItem* newest = nullptr;
  for (GList* node = items.get(); node; node = node->next) {
    SecretItem* item = static_cast<SecretItem*>(node->data);
    // Only a strictly later creation time replaces the candidate, so of two items with equal times
    // the first in the list stays. newest points into items, which must live until the secret has
    // been taken.
    if (!newest ||
        secret_item_get_created(item) > secret_item_get_created(newest)) {
      newest = item;
    }
  }
  if (!newest) return result;

  std::string account = attributeOf(newest, kAccountAttribute);
  // An item without an account name reads as missing.
  if (account.empty()) return result;
  ValuePtr secret(secret_item_get_secret(newest));
  // An item whose secret is not available still yields its account name, with empty data.
  if (secret) {
    gsize length = 0;
    gchar const* bytes = secret_value_get(secret.get(), &length);
    // The value need not end in a zero byte, so it is copied by its length first and cut at a zero
    // byte afterwards.
    result.data = untilZero(std::string(bytes ? bytes : "", bytes ? length : 0));
  }
  result.account = account;
  return result;
}

void SecretServiceKeychain::save(std::string const& service,
                                 std::string const& userName,
                                 std::string const& data) {
  // Both texts are cut at their first zero byte, as read() cuts the secret: "ab", a zero byte and
  // "cd" are stored as "ab". The account is cut before the UTF-8 check, which would otherwise
  // reject the zero byte.
  std::string account = untilZero(userName);
  std::string secret = untilZero(data);
  if (!isUtf8(service) || !isUtf8(account)) {
    // The Secret Service takes attributes as UTF-8 text only.
    Base::LogStream() << "error saving key: service or user name is not UTF-8";
    return;
  }
  // Held to the end of the function, over the unlock prompt too; another save or forget in this
  // process waits that long.
  boost::lock_guard<boost::mutex> lock(writeMutex());
  ServicePtr secretService = connect();
  if (!secretService) return;

  GError* error = nullptr;
  // An alias that no keyring has gives null without an error, hence the two messages below.
  CollectionPtr collection(secret_collection_for_alias_sync(
      secretService.get(), _collectionAlias.c_str(), SECRET_COLLECTION_NONE,
      nullptr, &error));
  ErrorPtr collectionError(error);
  if (!collection) {
    Base::LogStream() << "error saving " << service << " key: "
                      << (error ? messageOf(error)
                                : "no keyring \"" + _collectionAlias + "\"");
    return;
  }

  if (secret_collection_get_locked(collection.get())) {
    // The Secret Service asks the user for the keyring's password here.
    GList* objects = g_list_append(nullptr, collection.get());
    // GLib expects the error pointer to be null before each call; earlier errors belong to their
    // own guards.
    error = nullptr;
    secret_service_unlock_sync(secretService.get(), objects, nullptr, nullptr,
                               &error);
    // Frees only the list node; the collection still belongs to its CollectionPtr.
    g_list_free(objects);
    ErrorPtr unlockError(error);
    // The lock state is asked again instead of trusting the call's result, because a dismissed
    // prompt need not count as an error.
    if (secret_collection_get_locked(collection.get())) {
      Base::LogStream() << "error saving " << service << " key: "
                        << (error ? messageOf(error) : "keyring is locked");
      return;
    }
  }

  // The new item goes in first, as a separate item: should adding it fail,
  // the earlier one is still there.
  AttributesPtr attributes = attributesFor(service);
  // Completes the attributes read() needs: an item with an empty account would be stored but read
  // as missing.
  g_hash_table_insert(attributes.get(), const_cast<char*>(kAccountAttribute),
                      g_strdup(account.c_str()));
  ValuePtr value(secret_value_new(secret.data(),
                                  static_cast<gssize>(secret.size()),
                                  "text/plain"));
  error = nullptr;
  // CREATE_NONE adds a second item even when one with the same attributes exists; replacing would
  // give up the earlier item before the new one is known to be stored.
  ItemPtr added(secret_item_create_sync(collection.get(), &kSchema,
                                        attributes.get(), service.c_str(),
                                        value.get(), SECRET_ITEM_CREATE_NONE,
                                        nullptr, &error));
  ErrorPtr addError(error);
  if (!added) {
    Base::LogStream() << "error saving " << service
                      << " key: " << messageOf(error);
    return;
  }

  // Matches by service name in every keyring, so saving account B also removes the item of account
  // A. If this search fails, the older items stay and read() picks by creation time.
  ItemListPtr items = findItems(secretService.get(), service, "deleting");
  char const* addedPath = g_dbus_proxy_get_object_path(G_DBUS_PROXY(added.get()));
  for (GList* node = items.get(); node; node = node->next) {
    SecretItem* item = static_cast<SecretItem*>(node->data);
    // The search returns objects of its own, so the new item is recognised by its D-Bus path and
    // not by its pointer.
    if (std::strcmp(g_dbus_proxy_get_object_path(G_DBUS_PROXY(item)),
                    addedPath) == 0) {
      continue;
    }
    error = nullptr;
    // A failed deletion is logged and the loop goes on; the item left behind is what read() passes
    // over for a newer one.
    if (!secret_item_delete_sync(item, nullptr, &error)) {
      ErrorPtr deleteError(error);
      Base::LogStream() << "error deleting " << service
                        << " key: " << messageOf(error);
    }
  }
}

void SecretServiceKeychain::forget(std::string const& service) {
  if (!isUtf8(service)) return;  // no such item can exist
  // The same mutex as in save(): otherwise this could delete an item just added while save()
  // removes the earlier ones.
  boost::lock_guard<boost::mutex> lock(writeMutex());
  ServicePtr secretService = connect();
  if (!secretService) return;
  ItemListPtr items = findItems(secretService.get(), service, "deleting");
  for (GList* node = items.get(); node; node = node->next) {
    GError* error = nullptr;
    // Each item is tried even after a failure, so one that cannot be deleted does not keep the
    // others.
    if (!secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr,
                                 &error)) {
      ErrorPtr guard(error);
      Base::LogStream() << "error deleting " << service
                        << " key: " << messageOf(error);
    }
  }
}

}  // namespace Tulk
