// Device adapters of the link are added beside this file.
