//
// CovTransactions.h
//
// Private to the stateful half: how the APDU layer tells the COV task that a transaction has ended, so that
// confirmed notifications deferred for want of a transaction go out as soon as one of their subscriber's ends.
//

#ifndef BACnetStackNet_CovTransactions_INCLUDED
#define BACnetStackNet_CovTransactions_INCLUDED

#include <cstdint>

namespace BACnetStackNet
{

/// An answer ended the transaction with that invoke id. When it carried a confirmed COV notification, the
/// deferred notifications that may now take a transaction are sent (an exception of the value list passes
/// through, as from interrupt_cov_task); otherwise nothing happens.
void covTransactionEnded(uint8_t invoke_id);

} // namespace BACnetStackNet

#endif // BACnetStackNet_CovTransactions_INCLUDED
