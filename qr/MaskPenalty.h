#pragma once
// The eight data masks and the four penalty rules that choose among them.
#include "qr/QrTypes.h"

namespace qr {

// Whether mask pattern `mask` (0 to 7) inverts the module at (row, column).
bool MaskInverts(int mask, int row, int column);

// Penalty points of a finished matrix (format information included), rule by rule.
struct PenaltyParts {
  long runs = 0;        // five or more modules of one colour in a row or column: 3 + (run - 5) each
  long blocks = 0;      // 2x2 blocks of one colour, overlapping ones too: 3 each
  long finderLike = 0;  // dark-light-dark-dark-dark-light-dark in a row or column, at any scale, with
                        // a light run four times its unit beside it: 40 each; a light run reaching
                        // the edge counts as long enough, as the quiet zone lies beyond it
  long balance = 0;     // 10 per full 5 % that the share of dark modules lies away from half

  long Total() const { return runs + blocks + finderLike + balance; }
};

// The four rules on a square matrix of 0 and 1 modules; all zero for a malformed one.
PenaltyParts Penalty(const Matrix& matrix);

}  // namespace qr
