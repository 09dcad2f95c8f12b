#pragma once

// Qt's own texts (the file choosers' "Look in", "Save", "Cancel", the boxes'
// standard buttons, the text boxes' menus) in Brazilian Portuguese, as every
// window of the programs speaks, whatever the session's language. Loads the
// translations of the Debian package qt6-translations-l10n; false when they
// are missing, and Qt then speaks English.
bool installQtTranslations();
