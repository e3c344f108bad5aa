#pragma once
// The skin layer's compiled-in resources: the built-in skins and the icon.
void InitSkinResources();
