// Lets a library with no sources of its own still be created.
