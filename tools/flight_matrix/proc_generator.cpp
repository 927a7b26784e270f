#include "tools/flight_matrix/flight_matrix.h"

namespace flight_matrix {

int WriteRandomProcedures(const std::string&, uint64_t) { return 0; }

}  // namespace flight_matrix
