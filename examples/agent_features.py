"""What the agents see of the game: features made from the "ram" observation, the game's own variables.

The ram observation holds the state vector (frog row, frog x, countdown, lives, level, homes filled, score), the five
home bays and, for each of the eleven lanes (rows 1-11), its 32 words of 8 pixels as the lane scroller moves them,
each the colours it shows. The features look at the lanes around the frog: for the rows from three above it to one
below, the words from four left of it to five right, each as its three colour bits, with the frog's row, its place
within the playfield, the countdown, the bays, and where the nearest free bay is from the frog (a frog comes home
only into a free bay, whole: its x from the bay's left edge to 11 right of it). All of it is computed for a whole
batch at once.

The games are split once: games 0-2,999 to train on, 3,000-3,599 held out for the report.
"""

import numpy as np

STATE, BAYS, LANES, WORDS = 7, 5, 11, 32
ROWS_ABOVE, ROWS_BELOW = 3, 1
WORDS_LEFT, WORDS_RIGHT = 4, 5
TRAIN_GAMES = range(0, 3000)
HELD_OUT_GAMES = range(3000, 3600)

_ROW_OFFSETS = np.arange(-ROWS_ABOVE, ROWS_BELOW + 1)
_WORD_OFFSETS = np.arange(-WORDS_LEFT, WORDS_RIGHT + 1)
# The home bays: x 23 + 48 i to 47 + 48 i; a frog 14 wide fits from x = 23 + 48 i to 34 + 48 i.
_BAY_FIRST_X = 23 + 48 * np.arange(BAYS)
_BAY_LAST_X = _BAY_FIRST_X + 11
FEATURES = 13 + 2 + 1 + BAYS + 2 + 3 * len(_ROW_OFFSETS) * len(_WORD_OFFSETS)


def features(ram):
    """float32 features of a batch of ram observations (n x 364)."""
    ram = np.asarray(ram)
    n = ram.shape[0]
    row = np.clip(ram[:, 0], 0, 12)
    x = ram[:, 1]
    lanes = ram[:, STATE + BAYS:].reshape(n, LANES, WORDS)
    # The lanes above and below the frog (row r is lane r - 1; rows off the lanes show nothing).
    rows = row[:, None] + _ROW_OFFSETS[None, :]
    on_lanes = (rows >= 1) & (rows <= LANES)
    lane = np.clip(rows - 1, 0, LANES - 1)
    words = (x[:, None] // 8 + _WORD_OFFSETS[None, :]) % WORDS
    window = lanes[np.arange(n)[:, None, None], lane[:, :, None], words[:, None, :]]
    window = np.where(on_lanes[:, :, None], window, 0)
    bits = (window[..., None] >> np.arange(3)) & 1
    one_hot = np.zeros((n, 13), np.float32)
    one_hot[np.arange(n), row] = 1.0
    free = ram[:, STATE:STATE + BAYS] == 0
    offset = np.where(free, (_BAY_FIRST_X + _BAY_LAST_X)[None, :] / 2 - x[:, None], 1e3)
    nearest = offset[np.arange(n), np.abs(offset).argmin(axis=1)]
    inside = (free & (x[:, None] >= _BAY_FIRST_X) & (x[:, None] <= _BAY_LAST_X)).any(axis=1)
    return np.concatenate([
        one_hot,
        (x / 240.0)[:, None], ((x % 16) / 16.0)[:, None],
        (ram[:, 2] / 80.0)[:, None],
        ram[:, STATE:STATE + BAYS],
        np.clip(nearest / 48.0, -5, 5)[:, None], inside[:, None],
        bits.reshape(n, -1),
    ], axis=1).astype(np.float32)
