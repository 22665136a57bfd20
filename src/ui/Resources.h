#pragma once

// The app's bundled files (typefaces, the app icon) live in a static library; nothing refers to
// them by symbol, so the linker would drop them unless they are initialised by name first.
void ensureAppResources();
