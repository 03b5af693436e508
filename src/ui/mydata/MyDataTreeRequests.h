#pragma once
// Tells the My Data panel of the main view what changed in its tree: the panel owns and applies the
// posted request. Without a main view or panel nothing is posted.

#include "services/MyDataTreeRefreshRequest.h"

#include <QString>

#include <cstdint>

// Tree item kinds that the requests name.
inline constexpr uint32_t kTreeNodeConnections = 3;
inline constexpr uint32_t kTreeNodeConnection = 4;
inline constexpr uint32_t kTreeNodeSiteGroup = 6;

// Request actions.
inline constexpr uint32_t kTreeActionInsert = 1;
inline constexpr uint32_t kTreeActionRename = 2;
inline constexpr uint32_t kTreeActionRelabelConnections = 4;
inline constexpr uint32_t kTreeActionRenameSite = 6;

// Each member has its initializer, so a designated initializer names only the members a change uses.
struct MyDataTreeChange
{
    uint32_t action = 0;
    uint32_t parentKind = 0;
    QString parentName{};
    QString oldName{};
    uint32_t itemKind = 0;
    QString itemText{};
    QString itemKey{};
};

// Posts the change with the select flag; false when there is no panel to receive it.
bool PostMyDataTreeChange(const MyDataTreeChange& change, bool select);
// Asks the panel to rebuild its whole tree.
bool PostMyDataTreeRebuild();

// The parent of a site in the tree: its group, or "Site Data" for a site without one.
void SetSiteParent(MyDataTreeChange& change, const QString& groupName);
