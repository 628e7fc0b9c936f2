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
	/// column 0. Every hardware table starts with the same four columns after its key.
{
public:
	static const int _COL_ID_PARENT;     /// A row of the same table above this one.
	static const int _COL_ID_DV_VENDOR;  /// The maker (dv_vendor).
	static const int _COL_NAME;
	static const int _COL_DESCRIPTION;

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
