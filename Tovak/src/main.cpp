//
// main.cpp
//
// The program entry of the daemon Tovak.
//

#include "TovakServer.h"

#include <Poco/Exception.h>

#include <iostream>

int main(int argc, char** argv)
{
	try
	{
		TovakServer server;
		return server.run(argc, argv);
	}
	catch (const Poco::Exception& e)
	{
		std::cerr << e.displayText() << std::endl;
		return 70;
	}
}
