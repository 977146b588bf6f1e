#pragma once
// The eight data masks and the four penalty rules that choose among them.
#include "qr/PackedMatrix.h"
#include "qr/QrTypes.h"

namespace qr {

// Whether mask pattern `mask` (0 to 7) inverts the module at (row, column).
bool MaskInverts(int mask, int row, int column);

// `modules` with mask pattern `mask` (0 to 7) applied to the modules set in `dataModules`, both
// of the same size, into `out`, rows and columns alike. `out` keeps its storage, so a loop over
// the masks allocates only in its first round.
void ApplyMask(const PackedMatrix& modules, const PackedMatrix& dataModules, int mask, PackedMatrix& out);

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

// The four rules on a square matrix of 0 and 1 modules, 1 to kMaxPackedSize a side; all zero for
// a malformed or larger one.
PenaltyParts Penalty(const Matrix& matrix);

// The same on the packed form, which is what the encoder scores its eight candidates on.
PenaltyParts Penalty(const PackedMatrix& matrix);

}  // namespace qr
