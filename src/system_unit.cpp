// Keeps the system library non-empty before any of its sources exist.
