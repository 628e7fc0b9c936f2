//
// TulWMBus.cpp
//

#include "Bus/WMBus/TulWMBus.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace WMBus {

// Hands its four arguments straight to the Conectric::TulConectric base, which does all the work;
// no behaviour is added here.
TulWMBus::TulWMBus(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers):
	Conectric::TulConectric(idDvBus, idDvBusTopology, queue, subscribers)
{
}

TulWMBus::~TulWMBus()
{
}

} } } } // namespace ZT::Peripherals::Bus::WMBus
