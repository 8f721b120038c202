// Placeholder translation unit for a library whose modules have not landed yet.
