/*
 * Treats several claims as one: claim succeeds when no link fails, and the activation handler is
 * passed to each link still held.
 */
#include "gui/desktop/single_instance_chain.h"

#include <utility>

namespace Tulk {

SingleInstanceChain::SingleInstanceChain(std::vector<std::unique_ptr<ISingleInstance>> links)
    : _links(std::move(links)) {}

SingleInstanceChain::~SingleInstanceChain() {
  // The last claimed goes first.
  while (!_links.empty()) _links.pop_back();
}

bool SingleInstanceChain::claim() {
  bool handedOver = false;
  for (std::unique_ptr<ISingleInstance> const& link : _links) {
    if (!link->claim()) {
      handedOver = true;
      break;
    }
  }
  if (!handedOver) return true;
  // What this launch holds elsewhere is let go.
  while (!_links.empty()) _links.pop_back();
  return false;
}

void SingleInstanceChain::setActivationHandler(Handler const& handler) {
  for (std::unique_ptr<ISingleInstance> const& link : _links) link->setActivationHandler(handler);
}

}  // namespace Tulk
