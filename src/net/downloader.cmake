# Multi-connection downloader: portable scheduling plus its two ports.
pimsor_sources(downloader.cpp downloader_answer.cpp)
pimsor_adapters(ranged_source mapped_file)
