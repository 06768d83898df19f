// The live front-end: wires the terminal, the real clock and recording to the game.
