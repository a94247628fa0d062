#pragma once

// Loads Qt's own Russian texts (file dialog, the edit fields' context menus, standard buttons), so no
// English word appears in a program whose every text is Russian. False when they are not installed; the
// program then still works, with those few words in English.
bool InstallRussianQtTranslations();
