/*
 * Registers the compiled-in resources once; Q_INIT_RESOURCE must stand outside any namespace.
 */
#include "SkinResources.h"

#include <QtCore/qglobal.h>

void InitSkinResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(skin_resources);
    return true;
  }();
  (void)done;
}
