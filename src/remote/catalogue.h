#pragma once
// The skin catalogue fetch at start-up: the catalogue share's link and
// access code are kept scrambled (each with its own key) as deployment
// settings, unscrambled only for the fetch, resolved to a download address
// and the catalogue downloaded as it is.
#include "base/text.h"

namespace pimsor::remote {

// The stored forms, as the deployment supplies them.
struct CatalogueShare {
  Text linkScrambled;  // key catalogue_link
  Text linkKey;        // key catalogue_link_key (4 printable ASCII characters)
  Text codeScrambled;  // key catalogue_code
  Text codeKey;        // key catalogue_code_key (8 printable ASCII characters)
};

// deployment.ini's values, each falling back to the built-in one.
CatalogueShare catalogueShareSettings();
CatalogueShare builtInCatalogueShare();

struct ShareAccess {
  Text link;
  Text code;
};
// Both values through the outer and the inner layer of the codec; a value
// whose key check fails comes back empty.
ShareAccess unscrambleShare(const CatalogueShare& share);

// Resolves the share and downloads the catalogue: the body's bytes up to
// the first NUL, unconverted; empty on any failure.
Text fetchSkinCatalogue();
Text fetchSkinCatalogue(const CatalogueShare& share);

// One GET of the whole resource, always from the server and never written
// to a cache; empty on any failure, an empty address included.
Bytes fetchFresh(const Text& url);

}  // namespace pimsor::remote
