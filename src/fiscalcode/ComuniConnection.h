#pragma once

class DataModule;
class Installation;

// Rebuilds the connection ConnComuni to the municipalities database beside the program
// (AppPath + "Zelvano_Data/COMUNI.FDB", local database account) and opens the dataset
// COMUNI on its base query, every row in name order. Called before every use of that
// database. Throws DatabaseError with an Italian message when the database cannot be
// opened; COMUNI then stays closed.
void OpenConnToComuni(DataModule& dm, const Installation& installation);
