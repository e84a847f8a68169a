// Replaced by the sample database.
