// Command-line options of the game.
