//
// DataPortInfoUSB.cpp
//

#include "Bus/USB/DataPortInfoUSB.h"

#include "Bus/USB/DataDevInitUSB.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace USB {

// Makes a USB port load its own initialisation steps as DataDevInitUSB objects, so that
// control-transfer fields are not lost.
DataPortInfoUSB::DataPortInfoUSB()
{
}

DataPortInfoUSB::~DataPortInfoUSB()
{
}

DataDevInit* DataPortInfoUSB::setQueryForDevInit(Poco::Data::Statement& statement)
{
	DataDevInitUSB* pStep = new DataDevInitUSB;
	// The statement writes into *pStep, so the step must outlive it.
	pStep->setQuery(statement, id_dv_port, true);
	return pStep;
}

} } } } // namespace ZT::Peripherals::Bus::USB
