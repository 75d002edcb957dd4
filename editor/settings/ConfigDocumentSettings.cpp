/*
 * Hands the document layer settings answered through a reference to Config::getInstance().
 */
#include "editor/settings/ConfigDocumentSettings.h"

void ConfigDocumentSettings::installForProcess()
{
    DocumentSettings::install(std::make_shared<ConfigDocumentSettings>(Config::getInstance()));
}
