//
// Hw.h
//
// Base of the row classes of the hardware tables.
//

#ifndef ZT_Peripherals_Entity_HW_Hw_INCLUDED
#define ZT_Peripherals_Entity_HW_Hw_INCLUDED

#include "ZT_Utility/Data/Entity.h"

namespace ZT {
namespace Peripherals {
namespace Entity {
namespace HW {

class Hw: public ZT::Utility::Data::Entity
	/// Base of the row classes of the hw_ tables: a generic row whose key lives in the key member and in
	/// column 0.
{
public:
	explicit Hw(bool isNew);
		/// A new row (temporary key, marked new) or a row to be read.

	~Hw() override;

	void setPK(int key, bool markModified) override;
		/// Stores the key in the key member and in column 0, which is marked modified only when asked.
		/// UPDATE and DELETE address the stored row by the key member.
};

} // namespace HW
} // namespace Entity
} // namespace Peripherals
} // namespace ZT

#endif // ZT_Peripherals_Entity_HW_Hw_INCLUDED
