//
// main.cpp
//
// The program entry of the daemon Tovak.
//

#include "TovakServer.h"

#include "ZT_Utility/Console.h"

#include <Poco/Exception.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
	// The C library gives each thread that allocates a heap of its own, up to eight per core, and
	// keeps what was freed in each: a flood of short connections served by the request threads in
	// turn grew the process by megabytes a flood while the memory in use stayed the same. Two heaps
	// serve the threads, whose own caches take most small allocations; MALLOC_ARENA_MAX still sets
	// another number.
	if (!std::getenv("MALLOC_ARENA_MAX"))
		::mallopt(M_ARENA_MAX, 2);
	// Every thread prints to the console (the journal on a board): its lines go out whole.
	ZT::Utility::Console::install();
	try
	{
		TovakServer server;
		const int code = server.run(argc, argv);
		if (server.threadsLeftRunning())
		{
			// Threads that would not end still use the log system, the database session and Poco's
			// default pool: the static destructors must not tear these down under them, and the pool's
			// would wait 10 s for each busy thread, past systemd's stop time-out. The shut-down has
			// committed the database; the process ends here, with what the frame would remove at exit.
			if (!server.pidFilePath().empty())
				std::remove(server.pidFilePath().c_str());
			std::cout.flush();
			std::cerr.flush();
			std::_Exit(code);
		}
		return code;
	}
	catch (const Poco::Exception& e)
	{
		std::cerr << e.displayText() << std::endl;
		return 70;
	}
}
