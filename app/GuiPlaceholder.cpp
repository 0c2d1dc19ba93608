// Windows of the shell are added beside this file.
