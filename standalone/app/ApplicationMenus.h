#pragma once
// The menu bar's four menus, built afresh at each opening by MainComponent::buildMenu, and the ids of
// the Open Recent items. Message thread.

namespace ApplicationMenus
{

enum Index
{
    file = 0,
    edit = 1,
    transport = 2,
    help = 3
};

// Open Recent item i has id firstRecentFileId + i.
constexpr int firstRecentFileId = 257;
constexpr int maxRecentFiles = 10;

constexpr bool isRecentFileId(int itemId)
{
    return itemId >= firstRecentFileId && itemId < firstRecentFileId + maxRecentFiles;
}

} // namespace ApplicationMenus
