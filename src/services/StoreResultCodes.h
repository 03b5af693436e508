#pragma once
// Results of the settings and site store. ShowDatabaseErrorMessage (sitedb/MessageTexts.h) shows
// their texts.

inline constexpr int kStoreOk = 0;
inline constexpr int kStoreFileNotFound = 1001;
inline constexpr int kStorePathIsFolder = 1002;
inline constexpr int kStoreFileReadOnly = 1003;
inline constexpr int kStoreCannotOpen = 1004;
inline constexpr int kStoreUnableToRead = 1005;
inline constexpr int kStoreUnableToWrite = 1006;
inline constexpr int kStoreCannotCreate = 1007;
inline constexpr int kStoreInvalidParameter = 1008;
inline constexpr int kStoreRecordNotFound = 1009;
inline constexpr int kStoreDuplicateName = 1010;
// The per-user application-data folder cannot be found or made.
inline constexpr int kStoreNoAppDataFolder = -1;
